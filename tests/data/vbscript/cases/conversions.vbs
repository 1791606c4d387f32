' Conversion functions and the result types of the numeric built-ins.
'--- CByte of True is all bits set
Rec.Log CByte(True), TypeName(CByte(True)), CByte(False)    ' expect: 255 Byte 0
'--- CByte below 0
Rec.Log CByte(-1)                           ' expect error: 6
'--- a Single compares with a Double at its own precision
Rec.Log CSng(0.1) = 0.1, 0.1 = CSng(0.1), CSng(0.1) < 0.1, CDbl(CSng(0.1)) = 0.1    ' expect: True True False False
'--- Round keeps Booleans and whole numbers as they are
Rec.Log Round(True), TypeName(Round(True)), TypeName(Round(False, 1))    ' expect: True Boolean Boolean
Rec.Log TypeName(Round(3)), TypeName(Round(3, 1)), TypeName(Round(3.5)), Round(3.5), Round(2.5)    ' expect: Integer Integer Double 4 2
Rec.Log TypeName(Round("2")), TypeName(Round(CSng(1.5))), TypeName(Round(CCur(1.5)))    ' expect: Double Single Currency
'--- Int and Fix
Rec.Log TypeName(Int(True)), Int(True), TypeName(Fix(Empty)), TypeName(Int(1.99)), Int(-1.99)    ' expect: Integer -1 Integer Double -2
Rec.Log TypeName(Fix(CCur(-0.99))), Fix(CCur(-0.99)), TypeName(Int("1.99")), TypeName(Int(CByte(3)))    ' expect: Currency 0 Double Byte
'--- Abs, Sgn, Sqr and the rest
Rec.Log TypeName(Abs(Empty)), TypeName(Abs(-32769)), TypeName(Abs(CSng(-0.5))), TypeName(Abs("-1"))    ' expect: Integer Long Single Double
Rec.Log TypeName(Abs(True)), Abs(True), TypeName(Abs(CByte(1))), TypeName(Abs(CCur(-1)))    ' expect: Integer 1 Byte Currency
Rec.Log TypeName(Sgn(-32769)), TypeName(Sgn(CCur(-1))), Sgn(True), TypeName(Sqr(CByte(225)))    ' expect: Integer Integer -1 Double
Rec.Log TypeName(Exp(CByte(2))), TypeName(Log(CCur(0.5))), TypeName(Sin(Empty)), TypeName(Atn(True))    ' expect: Double Double Double Double
'--- Hex and Oct
Rec.Log Hex(-1), Hex(-16), Hex(228.5), Hex(&hdeadbeef&), Hex(Empty), Hex("17")    ' expect: FFFF FFF0 E4 DEADBEEF 0 11
Rec.Log Oct(8.5), Oct(9.5), Oct(-1), TypeName(Hex(Null))    ' expect: 10 12 177777 Null
'--- Hex of a value too large
Rec.Log Hex(2147483647.5)                   ' expect error: 6
'--- lengths, positions, dates and colours are Long, parts of dates Integer
Rec.Log TypeName(Len("abc")), TypeName(UBound(Array(1))), TypeName(RGB(1, 2, 3)), TypeName(Asc("A"))    ' expect: Long Long Long Integer
Rec.Log TypeName(Day(2)), TypeName(Weekday(2)), TypeName(DatePart("yyyy", 2)), TypeName(DateDiff("d", 1, 2))    ' expect: Integer Integer Integer Long
Rec.Log TypeName(VarType(1)), TypeName(Timer), TypeName(Rnd)    ' expect: Integer Single Single
'--- CInt rounds halves to even
Rec.Log CInt(-36.5), CInt(36.5), CInt(1.5), CLng(0.5), CLng(1.5)    ' expect: -36 36 2 0 2
'--- Boolean text, also as #TRUE# and #FALSE#
Rec.Log CBool("#TRUE#"), CBool("#FALSE#"), Not "#FALSE#", Not "#TRUE#", CBool(" true ")    ' expect: True False True False True
Dim x
If "#TRUE#" Then x = "yes"
Rec.Log x                                   ' expect: yes
'--- #TRUE# is no number
Rec.Log CLng("#TRUE#")                      ' expect error: 13
'--- a conversion called as a statement loses its value
Call CInt(1)                                ' expect error: 458
'--- CByte as a statement
Call CByte(1)                               ' expect error: 458
'--- CDbl as a statement without Call
CDbl 1                                      ' expect error: 458
'--- the conversion's own error comes first
Call CInt("x")                              ' expect error: 13
'--- other functions may be called as statements
Call Len("x")
Rnd -1
Rec.Log "ok"                                ' expect: ok
'--- Randomize gives no value
Dim x
x = Randomize(0)                            ' expect error: 13
'--- Randomize as a statement
Randomize 0
Rec.Log "ok"                                ' expect: ok
'--- Rnd's sequence belongs to the engine and repeats from a seed
Dim a, b
Rnd -1
Randomize 123
a = Rnd
Rnd -1
Randomize 123
b = Rnd
Rec.Log a = b, Rnd(0) = Rnd(0), Rnd(-2) = Rnd(-2)    ' expect: True True True
