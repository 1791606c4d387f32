/*
 * Turns a variant into its VarType number plus readable text, so tests can compare two variants
 * with QCOMPARE and a failure prints both sides.
 */
#pragma once

#include "platform/vb/Convert.h"

#include <QString>

// Variants compared in tests by VarType and text, which QCOMPARE can print.
inline QString describe(const vb::Variant& v)
{
    QString text;
    if (v.isObject())
        text = QStringLiteral("<object>");
    else if (v.isArray())
        text = QStringLiteral("<array>");
    else if (v.isNull())
        text = QStringLiteral("Null");
    else if (v.type() == vb::VarType::Double)
        text = QString::number(vb::toDouble(v), 'g', 17);
    else
        text = vb::toText(v);
    return QStringLiteral("(%1) %2").arg(v.varType()).arg(text);
}

#define QCOMPARE_V(actual, expected) QCOMPARE(describe(actual), describe(expected))
