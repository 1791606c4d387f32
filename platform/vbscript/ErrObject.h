#pragma once

#include "platform/automation/MemberTable.h"

#include <QString>

namespace vbs {

// The source of errors the engine raises itself.
QString runtimeErrorSource();

// The script's Err object: the error last trapped under On Error Resume Next, Clear
// and Raise. Its members come from a member table, as every script-visible class's do.
class ErrObject : public automation::Dispatch<ErrObject>
{
public:
    static const automation::MemberTable& members();

    qint32 Number() const { return m_number; }
    void setNumber(qint32 number) { m_number = number; }
    QString Source() const { return m_source; }
    void setSource(const QString& source) { m_source = source; }
    QString Description() const { return m_description; }
    void setDescription(const QString& description) { m_description = description; }
    QString HelpFile() const { return m_helpFile; }
    void setHelpFile(const QString& file) { m_helpFile = file; }
    qint32 HelpContext() const { return m_helpContext; }
    void setHelpContext(qint32 context) { m_helpContext = context; }

    void Clear();
    // Raises an error. What is left out keeps the Err object's current value, so a
    // handler that raises the trapped error again keeps its source and description.
    [[noreturn]] void Raise(const vb::Variant& number, const vb::Variant& source,
                            const vb::Variant& description, const vb::Variant& helpFile,
                            const vb::Variant& helpContext);

    // Traps an error: its number, source and description; the help fields come from
    // Raise when that raised it, else they are empty.
    void set(const vb::Error& e);

    // The script-visible number of an error number given to Raise: HRESULTs of the
    // automation layer become the runtime errors they stand for (E_OUTOFMEMORY is 7).
    static qint32 numberFromRaise(qint32 number);

private:
    qint32 m_number = 0;
    QString m_source;
    QString m_description;
    QString m_helpFile;
    qint32 m_helpContext = 0;
    // Help fields of the error Raise threw, until it is trapped.
    bool m_raised = false;
    QString m_raisedHelpFile;
    qint32 m_raisedHelpContext = 0;
};

} // namespace vbs
