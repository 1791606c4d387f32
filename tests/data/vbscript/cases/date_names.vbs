' Month and day names and the first day of the week come from the engine's locale,
' never from the process environment (the test runs the engine in a Turkish one).
'--- English names
' locale: en_US
Rec.Log MonthName(1), MonthName(12), MonthName(1, 10), MonthName(12, True)    ' expect: January December Jan Dec
Rec.Log WeekdayName(1), WeekdayName(3), WeekdayName(7), WeekdayName(1.1), WeekdayName(1, True)    ' expect: Sunday Tuesday Saturday Sunday Sun
Rec.Log WeekdayName(1, True, 2), WeekdayName(1, True, 2.5), WeekdayName(1, True, 7)    ' expect: Mon Mon Sat
'--- English weeks start on Sunday
' locale: en_US
Dim monday
monday = DateSerial(2024, 1, 1)
Rec.Log Weekday(monday), Weekday(monday, vbUseSystemDayOfWeek), DatePart("w", monday, 0)    ' expect: 2 2 2
Rec.Log WeekdayName(1, False, 0) = WeekdayName(1, False, vbSunday)    ' expect: True
'--- Turkish names
' locale: tr_TR
Rec.Log MonthName(1), MonthName(2, True), MonthName(8), MonthName(12, True)    ' expect: Ocak Şub Ağustos Ara
Rec.Log WeekdayName(1, False, vbSunday), WeekdayName(1, True, vbSunday), WeekdayName(4, False, vbSunday)    ' expect: Pazar Paz Çarşamba
'--- Turkish weeks start on Monday
' locale: tr_TR
Dim monday
monday = DateSerial(2024, 1, 1)
Rec.Log Weekday(monday), Weekday(monday, vbUseSystemDayOfWeek), DatePart("w", monday, 0)    ' expect: 2 1 1
Rec.Log WeekdayName(1), WeekdayName(1, True, 0), WeekdayName(7)    ' expect: Pazartesi Pzt Pazar
'--- a month out of range
Rec.Log MonthName(13)                       ' expect error: 5
'--- a weekday out of range
Rec.Log WeekdayName(0)                      ' expect error: 5
