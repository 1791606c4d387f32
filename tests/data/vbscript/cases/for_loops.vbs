' For loops: the bounds and the step are turned into numbers once, before the loop.
'--- a text upper bound (used to loop for ever)
Dim i, n
n = 0
For i = 1 To "2"
  n = n + 1
Next
Rec.Log n, i                                ' expect: 2 3
'--- a text lower bound (used to run no round)
Dim i, n
For i = "1" To 2
  n = n + 1
Next
Rec.Log n, TypeName(i)                      ' expect: 2 Double
'--- text everywhere
Dim i, n
For i = "1" To "2" Step "1"
  n = n + 1
Next
Rec.Log n                                   ' expect: 2
'--- fractions, also as text
Dim i, n
For i = 1 To "2.5" Step "0.5"
  n = n + 1
Next
Rec.Log n                                   ' expect: 4
'--- a fraction counts in the engine's locale
' locale: tr_TR
Dim i, n
For i = 1 To "2,5" Step 0.5
  n = n + 1
Next
Rec.Log n                                   ' expect: 4
'--- bounds and step are read once
Dim i, z, s
z = 4
For i = 5 To z Step 3 - 4
  s = s & i
  z = 0
Next
Rec.Log s                                   ' expect: 54
'--- True is a step of -1, Empty a bound of 0
Dim i, s
For i = 2 To Empty Step True
  s = s & i
Next
Rec.Log s                                   ' expect: 210
'--- the body may move the counter
Dim i, s
For i = 5 To 8
  s = s & i
  i = i + 1
Next
Rec.Log s                                   ' expect: 57
'--- no round when the start is past the end
Dim i, n
For i = 1.5 To 1
  n = n + 1
Next
Rec.Log TypeName(n)                         ' expect: Empty
'--- a bound that is no number
Dim i
For i = 1 To "two"                          ' expect error: 13
Next
'--- a Null bound
Dim i
For i = 1 To Null                           ' expect error: 94
Next
'--- a colon after the header and Exit For
Dim i, n
For i = 1 To 5 : n = n + 1 : If i = 3 Then Exit For
Next
Rec.Log n                                   ' expect: 3
