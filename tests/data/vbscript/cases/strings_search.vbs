' InStr, InStrRev, Mid, Replace, Split, StrComp, Join: optional arguments, the form a
' call takes from the number of its arguments, and what Null does in each place.
'--- InStr's two-argument form
Rec.Log InStr("abcd", "bc"), TypeName(InStr("abcd", "bc"))    ' expect: 2 Long
Rec.Log InStr(1, "abcd", "bc"), InStr(3, "abcd", "bc")        ' expect: 2 0
Rec.Log InStr("abcd", "bcx"), InStr(5, "abcd", "bc")          ' expect: 0 0
Rec.Log InStr(2.3, "abcd", "bc"), InStr(2.6, "abcd", "bc")    ' expect: 2 0
Rec.Log InStr(3, "abcdefgh", "FG", 1), InStr(3, "abcdefgh", "FG", 0)    ' expect: 6 0
Rec.Log InStr(1, 23456, 45), InStr(4, "abcdef", ""), InStr(20, "abcdef", "")    ' expect: 3 4 0
'--- InStr passes Null texts on
Rec.Log InStr("abcd", Null), InStr(Null, "abcd"), InStr(2, Null, "abcd")    ' expect: Null Null Null
'--- InStr: a Null start
Rec.Log InStr(Null, "abcd", "abcd", 0)      ' expect error: 94
'--- InStr: a Null comparison
Rec.Log InStr(2, "abcd", "abcd", Null)      ' expect error: 94
'--- InStr: a start before the text
Rec.Log InStr(-20, "abcd", "abcd", 1)       ' expect error: 5
'--- InStr: an unknown comparison
Rec.Log InStr(2, "abcd", "abcd", 10)        ' expect error: 5
'--- InStrRev
Rec.Log InStrRev("bcabcd", "bc"), TypeName(InStrRev("bcabcd", "bc"))    ' expect: 4 Long
Rec.Log InStrRev("abcd", "bc", 3), InStrRev("abcd", "bc", 2), InStrRev("abcd", "bc", 15)    ' expect: 2 0 0
Rec.Log InStrRev("abcd", "Ab", -1, 1), InStrRev(1234, 34), InStrRev("abcd", "", 3, 1)    ' expect: 1 3 3
'--- InStrRev: Null texts are errors
Rec.Log InStrRev("abcd", Null)              ' expect error: 94
'--- InStrRev: a Null start
Rec.Log InStrRev("abcd", "abcd", Null)      ' expect error: 94
'--- Mid with and without its length
Rec.Log Mid("test", 2, 2), Mid("test", 2), Mid("test", 5, 2) & "|", Mid(1234, 1, 2)    ' expect: es est | 12
Rec.Log Mid(Null, 5, 2), Mid(Null, 5)       ' expect: Null Null
'--- Mid: a Null length is checked before the start
Rec.Log Mid("test", "a", Null)              ' expect error: 94
'--- Mid: a Null start
Rec.Log Mid("test", Null, -1)               ' expect error: 94
'--- Mid: a start that is no number
Rec.Log Mid("test", "a", Empty)             ' expect error: 13
'--- Mid: the start is checked before the text is Null
Rec.Log Mid(Null, -1, -1)                   ' expect error: 5
'--- Mid: an Empty start is 0
Rec.Log Mid("test", Empty, 1)               ' expect error: 5
'--- Replace
Rec.Log Replace("xx testxx(xx)", "xx", "!")                   ' expect: ! test!(!)
Rec.Log Replace("xx testxx(xx)", "xx", "!", 2)                ' expect: x test!(!)
Rec.Log Replace("xx testxx(xx)", "xx", "!", 1, 1)             ' expect: ! testxx(xx)
Rec.Log Replace("Aa testAAa(aa)", "aa", "!", 1, 2, 1)         ' expect: ! test!a(aa)
Rec.Log Replace(123, 2, 6), Replace("xxx", "", "y", 2)        ' expect: 163 xx
'--- Replace: Null anywhere
Rec.Log Replace("xx", "x", "y", 1, Null)    ' expect error: 94
'--- Replace: a start of 0
Rec.Log Replace("xx", "x", "y", 0)          ' expect error: 5
'--- Split
Dim x
x = Split("abc def")
Rec.Log UBound(x), x(1)                     ' expect: 1 def
x = Split("12345", 3)
Rec.Log x(0), x(1)                          ' expect: 12 45
x = Split("abc-def-ghi", "-", 2)
Rec.Log UBound(x), x(1)                     ' expect: 1 def-ghi
Rec.Log UBound(Split("abcZdefZghi", "z", 3, 1)), UBound(Split("abcZdefZghi", "z", 3, 0))    ' expect: 2 0
'--- Split: a count below -1
x = Split("abc-def-ghi", "-", -42, 0)       ' expect error: 5
'--- Split: a Null text
x = Split(Null, "-")                        ' expect error: 94
'--- StrComp
Rec.Log StrComp("ABC", "abc"), StrComp("ABC", "abc", 1), StrComp("ABC", "ABCD", "1")    ' expect: -1 0 -1
Rec.Log StrComp(Empty, "ABC", 1), StrComp("1", 1, 1), TypeName(StrComp("a", "b"))    ' expect: -1 0 Integer
'--- StrComp: too many arguments
Rec.Log StrComp("a", "a", 0, 1)             ' expect error: 450
'--- Join
Rec.Log Join(Array("a", "b", "c")), Join(Array(1, Empty), "-") & "|"    ' expect: a b c 1-|
Rec.Log Join(Array("a", "b"), Empty), Join(Array()) & "|"    ' expect: ab |
'--- Join of Null
Rec.Log Join(Null)                          ' expect error: 94
'--- Join with a Null separator
Rec.Log Join(Array(), Null)                 ' expect error: 94
'--- Join of a list holding Null
Rec.Log Join(Array(1, Null))                ' expect error: 13
'--- Join of a list of lists
Rec.Log Join(Array(Array(1, 2)))            ' expect error: 13
'--- Join of a table
Dim t(2, 2)
Rec.Log Join(t)                             ' expect error: 13
'--- Join of something else
Rec.Log Join("test")                        ' expect error: 13
'--- Left and Right
Rec.Log Left("123456", 2.5), Right(123, "2"), Right(Empty, 1) & "|"    ' expect: 12 23 |
'--- Right: the length is checked before the text is Null
Rec.Log Right(Null, -1)                     ' expect error: 5
