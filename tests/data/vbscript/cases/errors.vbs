' Which error number each fault raises.
'--- Nothing used as a value (without Set)
Dim x
x = Nothing                                 ' expect error: 91
'--- Not Nothing
Dim x
x = Not Nothing                             ' expect error: 91
'--- Nothing joined to text
Dim x
x = "" & Nothing                            ' expect error: 91
'--- a member of Nothing
Dim x
Set x = Nothing
Rec.Log x.Name                              ' expect error: 424
'--- the variable keeps its value when the assignment fails
Dim x
On Error Resume Next
x = 1
x = Nothing
Rec.Log Err.Number, x                       ' expect: 91 1
'--- MonthName of Null
Rec.Log MonthName(Null)                     ' expect error: 94
'--- MonthName: a Null abbreviation is checked before the month
Rec.Log MonthName("a", Null)                ' expect error: 94
'--- MonthName of text
Rec.Log MonthName("a")                      ' expect error: 13
'--- WeekdayName with a Null first day
Rec.Log WeekdayName(1, False, Null)         ' expect error: 94
'--- Weekday: the first day is checked before the date
Rec.Log Weekday(Null, "a")                  ' expect error: 13
'--- Weekday passes a Null date on
Rec.Log Weekday(Null, vbSunday), TypeName(DateAdd("q", 1, Null))    ' expect: Null Null
'--- DateAdd with a Null count
Rec.Log DateAdd("q", Null, Now)             ' expect error: 94
'--- DateAdd with an unknown interval
Rec.Log DateAdd("k", 1, Now)                ' expect error: 5
'--- DateSerial with Null
Rec.Log DateSerial(Null, 1, 1)              ' expect error: 94
'--- FormatNumber of Null
Rec.Log FormatNumber(Null)                  ' expect error: 13
'--- FormatCurrency of Null
Rec.Log FormatCurrency(Null)                ' expect error: 13
'--- FormatPercent of Null
Rec.Log FormatPercent(Null)                 ' expect error: 13
'--- FormatDateTime of Null
Rec.Log FormatDateTime(Null)                ' expect error: 13
'--- a Null option of FormatNumber
Rec.Log FormatNumber(0.1, Null)             ' expect error: 94
'--- Space and String
Rec.Log Space(Null)                         ' expect error: 94
'--- String of an empty text
Rec.Log String(3, "")                       ' expect error: 5
'--- Asc of an empty text
Rec.Log Asc(Empty)                          ' expect error: 5
'--- ReDim of a fixed array
Dim fixed(4)
ReDim fixed(3)                              ' expect error: 10
'--- ReDim of a fixed array with a bound that is no number
Dim fixed(4)
ReDim fixed("abc")                          ' expect error: 10
'--- ReDim Preserve reads its bounds first: text is an invalid argument there
Dim fixed(4)
ReDim Preserve fixed("abc")                 ' expect error: 5
'--- ReDim Preserve of a dynamic array with a bound that is no number
Dim dyn
dyn = Array(1)
ReDim Preserve dyn("abc")                   ' expect error: 5
'--- ReDim of a dynamic array with a bound that is no number
Dim dyn
dyn = Array(1)
ReDim dyn("abc")                            ' expect error: 13
'--- ReDim Preserve may not change the number of dimensions
Dim dyn
ReDim dyn(2)
ReDim Preserve dyn(2, 2)                    ' expect error: 9
'--- calling something that is not a procedure
Dim v
v = 1
v 2                                         ' expect error: 13
'--- too many arguments to a built-in
Rec.Log Len("a", "b")                       ' expect error: 450
'--- an undefined procedure
NoSuchSub                                   ' expect error: 13
'--- the Err object keeps the language's description; the host's adds the name
On Error Resume Next
Rec.Log NoSuchFunction(1)
Rec.Log Err.Number, Err.Description         ' expect: 13 Type mismatch
On Error GoTo 0
Rec.Log NoSuchFunction(1)                   ' expect error: 13
