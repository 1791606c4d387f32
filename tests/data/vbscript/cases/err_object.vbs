' The Err object: Raise with its five arguments, what Raise keeps, the numbers it
' maps, Clear and On Error GoTo 0.
'--- Raise keeps all five arguments
On Error Resume Next
Err.Raise 1, 2, "desc", "hf", 1
Rec.Log Err.Number, Err.Source, TypeName(Err.Source), Err.Description, Err.HelpFile, Err.HelpContext, TypeName(Err.HelpContext)    ' expect: 1 2 String desc hf 1 Long
'--- raising again keeps what is left out
On Error Resume Next
Err.Raise 1, 2, "desc", "hf", 1
Err.Raise 5
Rec.Log Err.Number, Err.Source, Err.Description, Err.HelpFile, Err.HelpContext    ' expect: 5 2 desc hf 1
'--- after Clear, the defaults
On Error Resume Next
Err.Raise 1, "abc"
Rec.Log Err.Number, Err.Source, Err.Description, Err.HelpFile & "|"    ' expect: 1 abc Unknown runtime error |
Err.Clear
Rec.Log Err.Number, Err.Source & "|", Err.Description & "|", Err.HelpContext    ' expect: 0 | | 0
Err.Raise 9
Rec.Log Err.Number, Err.Source, Err.Description    ' expect: 9 VBScript runtime error Subscript out of range
'--- numbers Raise maps
On Error Resume Next
Err.Raise 0
Rec.Log Err.Number                          ' expect: 5
Err.Raise &h8000
Rec.Log Err.Number                          ' expect: -32768
Err.Raise &hffff
Rec.Log Err.Number                          ' expect: -1
Err.Raise &h10000&
Rec.Log Err.Number                          ' expect: 5
Err.Raise -&h8000
Rec.Log Err.Number                          ' expect: 32768
Err.Raise -20
Rec.Log Err.Number                          ' expect: -20
Err.Raise vbObjectError + 7
Rec.Log Err.Number = vbObjectError + 7      ' expect: True
Err.Raise &h800A0009&
Rec.Log Err.Number                          ' expect: 9
Err.Raise -3000000000
Rec.Log Err.Number                          ' expect: 6
Err.Raise
Rec.Log Err.Number                          ' expect: 450
'--- an HRESULT becomes the error it stands for
On Error Resume Next
Err.Clear
Err.Raise &h8007000E&
Rec.Log Err.Number, Err.Source, Err.Description    ' expect: 7 VBScript runtime error Out of memory
Err.Clear
Err.Raise 1, "test"
Err.Raise &h8007000E&
Rec.Log Err.Number, Err.Source, Err.Description    ' expect: 7 test Unknown runtime error
'--- an error of the engine starts afresh
On Error Resume Next
Err.Raise 1, 2, "desc", "hf", 1
Err.NoSuchMember
Rec.Log Err.Number, Err.Source, Err.Description, Err.HelpFile & "|", Err.HelpContext    ' expect: 438 VBScript runtime error Object doesn't support this property or method | 0
'--- the Err object's value is its number
Dim e
On Error Resume Next
Err.Raise 438
e = Err
Rec.Log e, TypeName(e), TypeName(Err)       ' expect: 438 Long ErrObject
'--- properties can be set
On Error Resume Next
Err.Number = 12
Err.Description = "twelve"
Rec.Log Err.Number, Err.Description         ' expect: 12 twelve
'--- On Error GoTo 0 clears it
On Error Resume Next
Err.Raise 1, 2, "desc", "hf", 1
On Error GoTo 0
Rec.Log Err.Number, Err.Source & "|", Err.HelpFile & "|"    ' expect: 0 | |
'--- an uncaught Raise reaches the host with its number
Err.Raise vbObjectError + 513, "Mine", "Custom"    ' expect error: -2147220991
'--- a handler in the caller sees the callee's error
Sub Inner
  Err.Raise 1000, "Inner", "from inner"
End Sub
On Error Resume Next
Inner
Rec.Log Err.Number, Err.Source, Err.Description    ' expect: 1000 Inner from inner
