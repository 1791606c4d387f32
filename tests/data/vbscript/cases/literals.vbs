' Number literals: their values and types, hex and octal, and what is too small or
' too large for a Double.
'--- decimal literals and their types
Rec.Log TypeName(1), TypeName(32767), TypeName(32768), TypeName(2147483647)    ' expect: Integer Integer Long Long
Rec.Log TypeName(2147483648), TypeName(1.0), TypeName(1e2), TypeName(.5)    ' expect: Double Double Double Double
Rec.Log 34e5, 56.789e-2, .5e1, 10.          ' expect: 3400000 0.56789 5 10
'--- a negative literal is the positive one negated
Rec.Log TypeName(-32768), Hex(-32768), TypeName(-32767), Hex(-32767)    ' expect: Long FFFF8000 Integer 8001
Rec.Log Oct(-32768), TypeName(-2147483648)  ' expect: 37777700000 Double
'--- a value too small for a Double is 0
Rec.Log 1e-94938484 = 0, TypeName(1e-94938484), 0.0001e-400    ' expect: True Double 0
'--- a value too large for a Double is no number
Rec.Log 1e400                               ' expect error: 1031
'--- so is a long run of digits with a large exponent
Rec.Log 12345678901234567890e300            ' expect error: 1031
'--- hex literals: four digits are 16 bits, with "&" 32 bits; the value picks the type
Rec.Log &hff, &hffff, &hfffe, &hffff&, &hffffffff&    ' expect: 255 -1 -2 65535 -1
Rec.Log TypeName(&h10&), TypeName(&hffFFffFF&), TypeName(&hffFFffFE&), TypeName(&hffFF&)    ' expect: Integer Integer Integer Long
Rec.Log TypeName(&h8000), &h8000, TypeName(&h8000&), &h8000&, TypeName(&h10000)    ' expect: Integer -32768 Long 32768 Long
Rec.Log (&h01or&h02), 16 = &h10&            ' expect: 3 True
'--- octal literals
Rec.Log &o17, &O177777, TypeName(&o177777&)    ' expect: 15 -1 Long
'--- "&h" followed by no hex digit is the operator and a name
Dim hi, x
hi = "y" : x = "x" &hi
Rec.Log x, "a" &ok & "|"                    ' expect: xy a|
'--- a hex literal beyond 32 bits
Rec.Log &h100000000                         ' expect error: 1031
'--- a number run into a name
Rec.Log 12abc                               ' expect error: 1025
