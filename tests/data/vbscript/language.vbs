Option Explicit
Dim a, b(2), i, s
a = 5
b(0) = "x" : b(1) = 2
Rec.Log "a=" & a, UBound(b)
Function Fact(n)
  If n <= 1 Then Fact = 1 Else Fact = n * Fact(n - 1)
End Function
Rec.Log Fact(10)
Sub Inc(ByRef x, ByVal y)
  x = x + 1
  y = y + 1
End Sub
Dim p, q : p = 1 : q = 1
Inc p, q
Rec.Log p, q
Call Inc(p, q)
Rec.Log p
Inc (p), q
Rec.Log p
For i = 1 To 10 Step 3
  s = s & i & ","
Next
Rec.Log s
s = ""
For Each i In Array(3, 4, 5)
  s = s & i
Next
Rec.Log s
i = 0
Do While i < 5
  i = i + 1
  If i = 3 Then Exit Do
Loop
Rec.Log "i", i
Do
  i = i + 1
Loop Until i >= 10
Rec.Log i
While i > 7 : i = i - 1 : Wend
Rec.Log i
Select Case i
  Case 1, 2
    Rec.Log "one-two"
  Case 5 To 7
    Rec.Log "five-seven"
  Case Else
    Rec.Log "else"
End Select
Select Case "abc"
  Case Is > "b" : Rec.Log "gt"
  Case Is < "b" : Rec.Log "lt"
End Select
On Error Resume Next
Dim z : z = 1 / 0
Rec.Log "err", Err.Number, Err.Description
Err.Clear
Rec.Log Err.Number
Err.Raise 1234, "me", "custom"
Rec.Log Err.Number, Err.Source, Err.Description
On Error GoTo 0
Class Counter
  Private m_n
  Public Name
  Private Sub Class_Initialize() : m_n = 10 : End Sub
  Private Sub Class_Terminate() : Rec.Log "bye " & Name : End Sub
  Public Property Get Count() : Count = m_n : End Property
  Public Property Let Count(v) : m_n = v : End Property
  Public Function Bump(by) : m_n = m_n + by : Bump = m_n : End Function
  Public Default Function Item(k) : Item = "item " & k : End Function
End Class
Dim c : Set c = New Counter
c.Name = "c1"
c.Count = 3
Rec.Log c.Count, c.Bump(2), c(7), TypeName(c)
With c
  .Bump 5
  Rec.Log .Count
End With
Dim d : Set d = c
Rec.Log d Is c, c Is Nothing
Set c = Nothing
Rec.Log "after c"
Set d = Nothing
Dim arr()
ReDim arr(2)
arr(2) = "z"
ReDim Preserve arr(4)
Rec.Log UBound(arr), arr(2)
Erase arr
Execute "a = a * 2"
Rec.Log a, Eval("a + 1")
ExecuteGlobal "Function Twice(x) : Twice = x * 2 : End Function"
Rec.Log Twice(21)
Const K = 7
Rec.Log K
If a > 1 Then
  Rec.Log "big"
ElseIf a > 0 Then
  Rec.Log "small"
Else
  Rec.Log "none"
End If
Rec.Log "cont" & _
  "inued"
Rem comment
