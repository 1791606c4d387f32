/*
 * Moves errors between the script's Err object and thrown vb::Error values. Raise turns the
 * script's arguments into a thrown error, and fills what was left out from Err's current fields or
 * from defaults. set copies a trapped error back into those fields. The help file and context
 * reach set only through the m_raised fields, which Raise fills and the next set consumes.
 * numberFromRaise normalises the numbers given to Raise, and uses kMapped for automation HRESULTs.
 */
#include "platform/vbscript/ErrObject.h"

namespace vbs {

namespace {

constexpr qint32 ControlFacility = qint32(0x800A0000u); // the language's own HRESULTs

// HRESULTs of the automation layer and the runtime errors they stand for.
struct Mapped
{
    quint32 hresult;
    qint32 number;
};
// Searched in order, and only for negative numbers outside the language's facility.
constexpr Mapped kMapped[] = {
    {0x80004001u, 445}, // E_NOTIMPL
    {0x80004002u, 430}, // E_NOINTERFACE
    {0x80020001u, 438}, // DISP_E_UNKNOWNINTERFACE
    {0x80020003u, 438}, // DISP_E_MEMBERNOTFOUND
    {0x80020004u, 448}, // DISP_E_PARAMNOTFOUND
    {0x80020005u, 13},  // DISP_E_TYPEMISMATCH
    {0x80020006u, 438}, // DISP_E_UNKNOWNNAME
    {0x80020007u, 446}, // DISP_E_NONAMEDARGS
    {0x80020008u, 458}, // DISP_E_BADVARTYPE
    {0x8002000Au, 6},   // DISP_E_OVERFLOW
    {0x8002000Bu, 9},   // DISP_E_BADINDEX
    {0x8002000Cu, 447}, // DISP_E_UNKNOWNLCID
    {0x8002000Du, 10},  // DISP_E_ARRAYISLOCKED
    {0x8002000Eu, 450}, // DISP_E_BADPARAMCOUNT
    {0x8002000Fu, 449}, // DISP_E_PARAMNOTOPTIONAL
    {0x80020011u, 451}, // DISP_E_NOTACOLLECTION
    {0x80020012u, 11},  // DISP_E_DIVBYZERO
    {0x80040154u, 429}, // REGDB_E_CLASSNOTREG
    {0x800401F3u, 429}, // CO_E_CLASSSTRING
    {0x80070005u, 70},  // E_ACCESSDENIED
    {0x8007000Eu, 7},   // E_OUTOFMEMORY
    {0x80070057u, 5},   // E_INVALIDARG
    {0x800706BAu, 462}, // RPC_S_SERVER_UNAVAILABLE
    {0x80080005u, 429}, // CO_E_SERVER_EXEC_FAILURE
};

QString describe(qint32 number)
{
    // Numbers with no standard text get a generic description rather than an empty one.
    const QString text = vb::Error::standardDescription(number);
    return text.isEmpty() ? QStringLiteral("Unknown runtime error") : text;
}

} // namespace

QString runtimeErrorSource()
{
    return QStringLiteral("VBScript runtime error");
}

const automation::MemberTable& ErrObject::members()
{
    using M = automation::Members<ErrObject>;
    using automation::optional;
    // The table is built once, on the first call. Each property registers its get and its let
    // separately under the same name.
    static const automation::MemberTable table(
        QStringLiteral("ErrObject"),
        {
            M::get<&ErrObject::Number>("Number"),
            M::let<&ErrObject::setNumber>("Number"),
            M::get<&ErrObject::Source>("Source"),
            M::let<&ErrObject::setSource>("Source"),
            M::get<&ErrObject::Description>("Description"),
            M::let<&ErrObject::setDescription>("Description"),
            M::get<&ErrObject::HelpFile>("HelpFile"),
            M::let<&ErrObject::setHelpFile>("HelpFile"),
            M::get<&ErrObject::HelpContext>("HelpContext"),
            M::let<&ErrObject::setHelpContext>("HelpContext"),
            M::method<&ErrObject::Clear>("Clear"),
            M::method<&ErrObject::Raise>("Raise", {optional("number"), optional("source"),
                                                   optional("description"), optional("helpfile"),
                                                   optional("helpcontext")}),
        },
        QStringLiteral("Number"));
    return table;
}

void ErrObject::Clear()
{
    *this = ErrObject();
}

qint32 ErrObject::numberFromRaise(qint32 number)
{
    // 0 and 70000 both give InvalidProcedureCall, and 70 comes back unchanged. Negative numbers go
    // on to the checks below.
    if (number == 0 || number > 0xFFFF)
        return vb::err::InvalidProcedureCall;
    if (number > 0)
        return number;
    // For example, 0x800A000B masked to its upper half equals ControlFacility, so the result is
    // 0x000B, which is 11.
    if ((number & qint32(0xFFFF0000u)) == ControlFacility)
        return number & 0xFFFF;
    for (const Mapped& m : kMapped)
        if (quint32(number) == m.hresult)
            return m.number;
    // A negative number found neither in the facility nor in the table is kept as given.
    return number;
}

void ErrObject::Raise(const vb::Variant& number, const vb::Variant& source,
                      const vb::Variant& description, const vb::Variant& helpFile,
                      const vb::Variant& helpContext)
{
    using automation::isMissing;
    // A missing number is checked before any conversion and is a wrong-argument-count error.
    if (isMissing(number))
        throw vb::Error::runtime(vb::err::WrongArgumentCount);
    const qint32 given = vb::toLong(number);
    const qint32 n = numberFromRaise(given);
    // An out-of-range number throws at once with the engine's source. The given source,
    // description and help are ignored, and m_raised stays false.
    if (given == 0 || given > 0xFFFF)
        throw vb::Error::runtime(n, runtimeErrorSource());
    // Precedence is the argument, then Err's current value, then the default; the description
    // works the same way.
    const QString src = !isMissing(source)    ? vb::toString(source)
                        : !m_source.isEmpty() ? m_source
                                              : runtimeErrorSource();
    const QString desc = !isMissing(description)    ? vb::toString(description)
                         : !m_description.isEmpty() ? m_description
                                                    : describe(n);
    // The help fields wait in the m_raised fields until set traps the error, and only then replace
    // Err's own.
    m_raisedHelpFile = isMissing(helpFile) ? m_helpFile : vb::toString(helpFile);
    m_raisedHelpContext = isMissing(helpContext) ? m_helpContext : vb::toLong(helpContext);
    m_raised = true;
    throw vb::Error(n, src, desc);
}

void ErrObject::set(const vb::Error& e)
{
    m_number = e.number();
    m_description = e.description().isEmpty() ? describe(e.number()) : e.description();
    m_source = e.source().isEmpty() ? runtimeErrorSource() : e.source();
    // An error that did not come from Raise clears both help fields.
    m_helpFile = m_raised ? m_raisedHelpFile : QString();
    m_helpContext = m_raised ? m_raisedHelpContext : 0;
    // Resetting the flag keeps a later error that was not raised by Raise from inheriting these
    // help fields.
    m_raised = false;
}

} // namespace vbs
