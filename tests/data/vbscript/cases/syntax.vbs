' Statement forms report authors use: one-line blocks, "End Sub" without a separator,
' names that are keywords only in some places, parenthesised expressions followed by
' members or arguments, operators written the other way round.
'--- "><" is "<>", "=>" is ">=", "=<" is "<="
Rec.Log 2 >< 1, 2 >< 2, 2 => 2, 1 =< 2      ' expect: True False True True
'--- the sign binds tighter than "^"
Rec.Log -3^2, 2*3^2, 2^3^2, --1, -2^-1      ' expect: 9 18 64 1 -0.5
'--- ElseIf with its statement on the same line
Dim x
If False Then
  x = 1
ElseIf Not False Then x = 2
End If
Rec.Log x                                   ' expect: 2
'--- ElseIf: the statements go on on the next lines
Dim x, y
If False Then
ElseIf True Then x = 1
  y = 2
Else
  x = 3
End If
Rec.Log x, y                                ' expect: 1 2
'--- Else with its statement on the same line
Dim x
If False Then
Else x = "else"
End If
Rec.Log x                                   ' expect: else
'--- single-line If with Else and End If
Dim x
If False Then x = 1 Else x = 2 End If
Rec.Log x                                   ' expect: 2
'--- a one-line Sub and Function
Dim x
Sub OneLine() x = "sub" End Sub
Function Twice(n) Twice = 2 * n End Function
OneLine
Rec.Log x, Twice(4)                         ' expect: sub 8
'--- a one-line Sub with a colon
Sub S() : Rec.Log "s" : End Sub
S                                           ' expect: s
'--- "End Sub" right after a statement
Sub EndAfterCall
  Rec.Log "called" End Sub
EndAfterCall                                ' expect: called
'--- "End Sub" and "End Function" right after the ")" of a Call statement
Dim log
Sub Note(v)
  log = log & v
End Sub
Sub One(v)
  Call Note(v)End Sub
Function Two(v)
  Call Note(v) : Call One(v)End Function
Class Holder
  Sub Pass(v)
    Call Note(v)End Sub
End Class
One "a"
Two "b"
Call (New Holder).Pass("c")
If True Then Call Note("d")End If
Rec.Log log                                 ' expect: abbcd
'--- "End Class" right after a member and after "End Function"
Class Box
  Public v End Class
Class Calc
  Function Add(a, b)
    Add = a + b End Function End Class
Dim b : Set b = New Box : b.v = 5
Rec.Log b.v, (New Calc).Add(1, 2)           ' expect: 5 3
'--- "(New C).p" and "Call (New C).m"
Class Item
  Public p
  Sub Class_Initialize : p = "init" : End Sub
  Sub Show : Rec.Log "show " & p : End Sub
End Class
Rec.Log (New Item).p                        ' expect: init
Call (New Item).Show                        ' expect: show init
Call (New Item).Show()                      ' expect: show init
'--- "(f)(2)" calls f with 2; parentheses around a name give way to its arguments
Function Half(n)
  Half = n / 2
End Function
Dim a, y
Rec.Log (Half)(8), ((Half))(4)              ' expect: 4 2
a = Array(7, 8)
y = ((a))(1)
Rec.Log y                                   ' expect: 8
'--- ByRef through parenthesised names: "(((f))) (x)" passes x, "(((f))) ((x))" a copy
Function SetFirst(arr)
  arr(0) = 2
End Function
Dim x
x = Array(1)
Call (((SetFirst))) ((x))
Rec.Log x(0)                                ' expect: 1
Call (((SetFirst))) (x)
Rec.Log x(0)                                ' expect: 2
'--- keywords of some positions are names elsewhere
Dim step, property, explicit, error, default
step = 1 : property = 2 : explicit = 3 : error = 4 : default = 5
Rec.Log step + property + explicit + error + default    ' expect: 15
For step = 1 To 3 Step 2
Next
Rec.Log step                                ' expect: 5
'--- a class with members named after keywords
Class Property
  Public Property Get Property() : Property = "p" : End Property
  Function Step(default) : Step = default * 2 : End Function
  Sub Explicit : Rec.Log "explicit" : End Sub
End Class
Dim o : Set o = New Property
Rec.Log o.Property, o.Step(3)               ' expect: p 6
o.Explicit                                  ' expect: explicit
'--- Const exists in its whole scope from the start, even in a branch never run
If False Then Const conststr = "str"
Rec.Log conststr, TypeName(conststr)        ' expect: str String
Rec.Log early                               ' expect: 5
Const early = 5
Sub UsesLocal
  Rec.Log local1
  Const local1 = -3
End Sub
UsesLocal                                   ' expect: -3
'--- Const types
Const c1 = 1, c3 = -3, cb = True, cnull = Null, cd = 1.5
Rec.Log TypeName(c1), TypeName(c3), TypeName(cb), TypeName(cnull), TypeName(cd)    ' expect: Integer Integer Boolean Null Double
'--- a Const takes a literal only
Const notLiteral = 1 + 2                    ' expect error: 1045
'--- assigning to a Const
Const k = 1
k = 2                                       ' expect error: 501
'--- ReDim declares, also under Option Explicit
Option Explicit
ReDim undeclared(3)
undeclared(3) = 10
Rec.Log UBound(undeclared), undeclared(3)   ' expect: 3 10
Sub Local
  ReDim inner(1)
  inner(1) = "in"
  Rec.Log inner(1)
End Sub
Local                                       ' expect: in
'--- ReDim in a procedure sizes the global of that name
Dim shared()
Sub Grow
  ReDim Preserve shared(2)
  shared(2) = "kept"
End Sub
Grow
Rec.Log UBound(shared), shared(2)           ' expect: 2 kept
'--- Option Explicit still wants a Dim for plain assignment
Option Explicit
undeclaredToo = 1                           ' expect error: 500
