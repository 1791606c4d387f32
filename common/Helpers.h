#pragma once

#include <QString>

#include "platform/vb/Units.h"

using vb::TwipsPerMillimetre;

// The empty text when `name` is a valid name, else the message saying why. The one rule
// of every name (a report's, a group's, a query's, a parameter's, a menu entry's, a
// source-control project's): the first character is a letter or "_", each further one a
// letter, a digit 0-9, "_" or one of `extraChars` (compared in lower case), where a
// letter is one of A-Z and a-z as typed and no other. The message names the first
// character that may not stand where it does, in lower case (unless lowering it would
// make it a letter of A-Z: İ and the Kelvin sign show as typed).
QString ValidateName(const QString& name, const QString& extraChars = QString());

// Removes leading and trailing blanks and control characters.
QString TrimAll(const QString& text);

// A length in twips moved onto the millimetre grid (halves to even in both steps).
qint32 SnapToMillimetre(double twips);

// True when the point lies strictly inside the rectangle; an edge is outside.
bool PointInRect(qint32 x, qint32 y, qint32 left, qint32 top, qint32 right, qint32 bottom);

float MillimetreToTwips(float millimetres);
