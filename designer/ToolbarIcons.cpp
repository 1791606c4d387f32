/*
 * Turns the short tag of a toolbar command into an icon name, and that name into an icon. The
 * names sit in one table built on the first call and only read afterwards. toolbarIcon chains the
 * lookup with commandIcon, so an unknown tag reaches commandIcon as an empty name.
 */
#include "designer/ToolbarIcons.h"

#include "widgets/Icons.h"

#include <QHash>

QString toolbarIconName(const QString& tag)
{
    // As a function-local static, the hash is built once, on first use, and C++ makes that first
    // initialisation thread-safe. Keys are matched exactly and are all lower case, so "New" finds
    // nothing.
    static const QHash<QString, QString> names = {
        {QStringLiteral("new"), QStringLiteral("document-new")},
        {QStringLiteral("open"), QStringLiteral("document-open")},
        {QStringLiteral("save"), QStringLiteral("document-save")},
        {QStringLiteral("saveall"), QStringLiteral("vorlane-save-all")},
        {QStringLiteral("preview"), QStringLiteral("document-print-preview")},
        {QStringLiteral("insgrp"), QStringLiteral("list-add")},
        {QStringLiteral("delgrp"), QStringLiteral("list-remove")},
        {QStringLiteral("newfld"), QStringLiteral("insert-text")},
        {QStringLiteral("newrtf"), QStringLiteral("x-office-document")},
        {QStringLiteral("newline"), QStringLiteral("vorlane-line")},
        {QStringLiteral("newrect"), QStringLiteral("vorlane-rectangle")},
        {QStringLiteral("newcir"), QStringLiteral("vorlane-ellipse")},
        {QStringLiteral("lock"), QStringLiteral("vorlane-lock")},
        {QStringLiteral("undo"), QStringLiteral("edit-undo")},
        {QStringLiteral("redo"), QStringLiteral("edit-redo")},
        {QStringLiteral("allsections"), QStringLiteral("vorlane-all-sections")},
        {QStringLiteral("haleft"), QStringLiteral("format-justify-left")},
        {QStringLiteral("hacenter"), QStringLiteral("format-justify-center")},
        {QStringLiteral("haright"), QStringLiteral("format-justify-right")},
        {QStringLiteral("vatop"), QStringLiteral("vorlane-align-top")},
        {QStringLiteral("vamiddle"), QStringLiteral("vorlane-align-middle")},
        {QStringLiteral("vabottom"), QStringLiteral("vorlane-align-bottom")},
        {QStringLiteral("sswidth"), QStringLiteral("vorlane-same-width")},
        {QStringLiteral("ssheight"), QStringLiteral("vorlane-same-height")},
        {QStringLiteral("ssboth"), QStringLiteral("vorlane-same-size")},
        {QStringLiteral("hdequal"), QStringLiteral("vorlane-hspace-equal")},
        {QStringLiteral("hdremove"), QStringLiteral("vorlane-hspace-remove")},
        {QStringLiteral("hdincrease"), QStringLiteral("vorlane-hspace-increase")},
        {QStringLiteral("hddecrease"), QStringLiteral("vorlane-hspace-decrease")},
        {QStringLiteral("vdequal"), QStringLiteral("vorlane-vspace-equal")},
        {QStringLiteral("vdremove"), QStringLiteral("vorlane-vspace-remove")},
        {QStringLiteral("vdincrease"), QStringLiteral("vorlane-vspace-increase")},
        {QStringLiteral("vddecrease"), QStringLiteral("vorlane-vspace-decrease")},
        {QStringLiteral("ssget"), QStringLiteral("vorlane-get-latest")},
        {QStringLiteral("sscin"), QStringLiteral("vorlane-check-in")},
        {QStringLiteral("sscout"), QStringLiteral("vorlane-check-out")},
        {QStringLiteral("ssundo"), QStringLiteral("vorlane-undo-checkout")},
    };
    // QHash::value hands back a default-constructed, empty QString for a missing tag and leaves
    // the table unchanged, unlike operator[].
    return names.value(tag);
}

QIcon toolbarIcon(const QString& tag)
{
    // Each call looks the name up again; nothing is cached here.
    return commandIcon(toolbarIconName(tag));
}
