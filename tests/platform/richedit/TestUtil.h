/*
 * Helpers shared by the rich-edit tests: they locate and read fixture files under the test data
 * directory, and they flatten a QTextDocument into a list of strings so that two documents compare
 * with one QCOMPARE. describe walks the blocks in order. For each block it emits a "P" line built
 * from blockKey, an "E" line for an empty paragraph, and one line per run of neighbouring
 * fragments whose formatKey strings are equal. A format difference therefore shows up as a text
 * difference in the QCOMPARE output.
 */
#pragma once

#include "platform/richedit/TextFormat.h"

#include <QFile>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

// Reads a fixture of tests/data/richedit as text (RTF fixtures are plain ASCII).
inline QString fixture(const QString& name)
{
    // The path comes from the compile-time macro VOR_TEST_DATA_DIR by literal concatenation; a
    // missing file ends the whole run through qFatal rather than failing one test.
    QFile file(QStringLiteral(VOR_TEST_DATA_DIR "/richedit/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    // fromLatin1 turns each byte into the QChar of the same value, so every byte reaches the RTF
    // reader unchanged.
    return QString::fromLatin1(file.readAll());
}

// Same path as fixture, but the file is not opened, for callers such as loadFile that open it
// themselves.
inline QString fixturePath(const QString& name)
{
    return QStringLiteral(VOR_TEST_DATA_DIR "/richedit/") + name;
}

// What a character looks like: the properties the RTF reader and writer carry.
inline QString formatKey(const QTextCharFormat& f)
{
    // Only the first family enters the key; with no family set, the list is empty and value(0)
    // gives an empty string.
    const QStringList families = f.fontFamilies().toStringList();
    // Any weight from DemiBold up counts as bold, and an unset brush is written as "auto" or
    // "none", so unset colour and explicit black give different keys.
    return QStringLiteral("%1|%2|b%3|i%4|u%5|s%6|c%7|h%8|cs%9|v%10")
        .arg(families.value(0))
        .arg(f.fontPointSize())
        .arg(f.fontWeight() >= QFont::DemiBold)
        .arg(f.fontItalic())
        .arg(f.fontUnderline())
        .arg(f.fontStrikeOut())
        .arg(f.foreground().style() == Qt::NoBrush ? QStringLiteral("auto")
                                                   : f.foreground().color().name())
        .arg(f.background().style() == Qt::NoBrush ? QStringLiteral("none")
                                                   : f.background().color().name())
        .arg(f.property(richedit::CharsetProperty).toInt())
        .arg(int(f.verticalAlignment()));
}

// The mask keeps only the horizontal alignment bits; tabs from TabsTwipsProperty are appended as
// "position:type," each, in list order.
inline QString blockKey(const QTextBlockFormat& f)
{
    QString tabs;
    for (const QVariant& v : f.property(richedit::TabsTwipsProperty).toList()) {
        const auto t = v.value<QTextOption::Tab>();
        tabs += QStringLiteral("%1:%2,").arg(t.position).arg(int(t.type));
    }
    return QStringLiteral("a%1 li%2 ri%3 fi%4 sb%5 sa%6 t%7")
        .arg(int(f.alignment() & Qt::AlignHorizontal_Mask))
        .arg(f.leftMargin())
        .arg(f.rightMargin())
        .arg(f.textIndent())
        .arg(f.topMargin())
        .arg(f.bottomMargin())
        .arg(tabs);
}

// The document as paragraphs and runs of equal format, for comparing two documents.
inline QStringList describe(const QTextDocument* doc)
{
    QStringList out;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        out << QStringLiteral("P ") + blockKey(block.blockFormat());
        // Length 1 means the block holds only its paragraph separator and no fragment, so its char
        // format is recorded here or it would not be compared at all.
        if (block.length() == 1)
            out << QStringLiteral("E ") + formatKey(block.charFormat());
        QString runText, runKey;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QString key = formatKey(it.fragment().charFormat());
            // A run is written only when the key changes and text is pending, so equal neighbours
            // merge: bold "ab", bold "cd", plain "e" give two run lines.
            if (key != runKey && !runText.isEmpty()) {
                out << runKey + QStringLiteral(" [") + runText + u']';
                runText.clear();
            }
            runKey = key;
            runText += it.fragment().text();
        }
        // Flushes the block's last run, which the loop never writes.
        if (!runText.isEmpty())
            out << runKey + QStringLiteral(" [") + runText + u']';
    }
    return out;
}
