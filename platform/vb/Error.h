#pragma once

#include <QString>
#include <exception>

namespace vb {

// Well-known runtime error numbers, as VB and VBScript raise them.
namespace err {
constexpr int InvalidProcedureCall = 5;
constexpr int Overflow = 6;
constexpr int OutOfMemory = 7;
constexpr int SubscriptOutOfRange = 9;
constexpr int ArrayFixedOrLocked = 10;
constexpr int DivisionByZero = 11;
constexpr int TypeMismatch = 13;
constexpr int OutOfStringSpace = 14;
constexpr int InvalidUseOfNull = 94;
constexpr int ObjectRequired = 424;
constexpr int CannotCreateObject = 429;
constexpr int ObjectDoesNotSupport = 438;
constexpr int WrongArgumentCount = 450;
constexpr int InvalidPropertyAssignment = 450;
constexpr int VariableUndefined = 500;
constexpr int ObjectNotCollection = 451;
constexpr int ObjectVariableNotSet = 91;
constexpr int ElementNotFound =
    5; // the keyed collection raises "Invalid procedure call or argument"
constexpr int KeyAlreadyAssociated = 457;
// The program's own errors start at the automation error base.
constexpr int AutomationBase = static_cast<int>(0x80040000u);
// DISP_E_PARAMNOTFOUND: an omitted optional argument is passed as an error value with it.
constexpr int ParamNotFound = static_cast<int>(0x80020004u);
} // namespace err

// The error every layer raises: number, source and description, as VB's Err object
// carries them. Raise with `throw vb::Error(...)`.
class Error : public std::exception
{
public:
    Error() = default;
    Error(int number, QString source, QString description);

    // An error with the standard description of a VB runtime error number.
    static Error runtime(int number, const QString& source = QString());

    int number() const { return m_number; }
    const QString& source() const { return m_source; }
    const QString& description() const { return m_description; }

    void setSource(const QString& source) { m_source = source; }
    void setDescription(const QString& description) { m_description = description; }

    // Re-raise keeps the number and puts the caller's source in front of the old one,
    // as it is: the caller writes its own separator ("Vorlane.PrintPages->").
    [[nodiscard]] Error reraisedFrom(const QString& source) const;

    const char* what() const noexcept override;

    // The standard text of a VB runtime error number; empty for numbers it does not know.
    static QString standardDescription(int number);

private:
    int m_number = 0;
    QString m_source;
    QString m_description;
    mutable std::string m_what;
};

// For a log line inside `catch (...)`: what() of the exception being handled when it is a
// std::exception (a vb::Error gives number, source and description), else a fixed text.
// The text lives as long as the handler that asked.
const char* currentExceptionText();

} // namespace vb
