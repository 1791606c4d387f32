#pragma once

#include "platform/vb/Collection.h"
#include "platform/vb/Variant.h"

#include <QString>
#include <exception>
#include <memory>

class PropertyCache;
class VorGroup;
class VorObjects;
class Vorbook;

// The machine-wide add-in list: one value per add-in under this key, the name being
// the class name and the data the description.
inline constexpr const char* AddinsKey = "SOFTWARE\\Vorlane\\Addins";

// The installed add-ins, each a PropertyCache with "CLASSNAME" and "DESCRIPTION";
// empty when the list is missing.
vb::Collection<std::shared_ptr<PropertyCache>> GetAddins();

// The folder add-in plugins are loaded from: "addins" in the machine-wide settings
// folder.
QString AddinFolder();

// Creates an add-in by class name, only when the machine-wide list names it, from the
// plugin in the add-in folder whose metadata lists that class. Null otherwise. The
// engine's add-in factory (ReportServices).
std::shared_ptr<vb::Object> CreateAddin(const QString& className);

// An add-in's error as it may be logged. Add-ins are handed the connection string and may
// quote it, so the passwords of the report's connection string are masked.
QString addinErrorText(const Vorbook& report, const std::exception& error);

// Announces the objects of a group's sections (and, without a body, of its sub-groups)
// to every add-in before printing. Errors are ignored.
void InitAddins(VorGroup& group);
// Calls PrePrintInitialization(ExtentedProperties, "FIELD"/"RTF"/"SHAPE") of every
// add-in for every object of the collection that has extension properties.
void PrePrintInitialization(VorObjects& objects);

// Passes a field's calculated value through CalculateValue of every add-in in list
// order; an add-in that fails leaves the value as it was.
void RaiseAddinCalculateValue(Vorbook& report,
                              const std::shared_ptr<PropertyCache>& extendedProperties,
                              QString& value);

// The add-ins' answer for an include name: the GetScript results of every add-in in
// list order, joined. Errors of an add-in (also a missing GetScript) rise.
QString AddinsGetScript(Vorbook& report, const QString& spScriptName);
