// The RTF reader, on bytes (a file) and on text (a report's rich-text value), and the
// writer on what was read.

#include "fuzz/FuzzSupport.h"
#include "platform/richedit/RtfReader.h"
#include "platform/richedit/RtfWriter.h"

#include <QTextCursor>
#include <QTextDocument>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::setUpEnvironment();
    fuzz::startGuiApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    richedit::RtfReadOptions options;
    QTextDocument fromBytes;
    QTextCursor c1(&fromBytes);
    richedit::readRtf(c1, QByteArrayView(data, qsizetype(size)), options);

    // Inserted into existing text at the cursor, as the rich-text box pastes.
    QTextDocument fromText;
    fromText.setPlainText(QStringLiteral("before after"));
    QTextCursor c2(&fromText);
    c2.setPosition(7);
    options.wholeDocument = false;
    richedit::readRtf(c2, fuzz::utf8Of(data, size), options);

    // What the writer makes of it reads back to the same characters.
    const QString written = richedit::writeRtf(&fromBytes);
    QTextDocument reread;
    QTextCursor c3(&reread);
    options.wholeDocument = true;
    richedit::readRtf(c3, written, options);
    fuzz::require(reread.toPlainText() == fromBytes.toPlainText(),
                  "written RTF must read back to the same text",
                  fromBytes.toPlainText() + QStringLiteral("\n---\n") + reread.toPlainText());
    return 0;
}
