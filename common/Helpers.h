#pragma once

#include <QString>

#include "platform/vb/Units.h"

using vb::TwipsPerMillimetre;

// The empty text when `name` is a valid name, else the message saying why. The
// first character must be an ASCII letter or "_"; further characters may also be
// digits or one of `extraChars`.
QString ValidateName(const QString& name, const QString& extraChars = QString());

// Removes leading and trailing blanks and control characters.
QString TrimAll(const QString& text);

// A length in twips moved onto the millimetre grid (halves to even in both steps).
qint32 SnapToMillimetre(double twips);

// True when the point lies strictly inside the rectangle; an edge is outside.
bool PointInRect(qint32 x, qint32 y, qint32 left, qint32 top, qint32 right, qint32 bottom);

float MillimetreToTwips(float millimetres);
