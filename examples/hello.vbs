' A first taste of the script engine that runs report scripts and field expressions.
' Run it with:  build/tests/support/vbsrun examples/hello.vbs
Dim cache, re, m, total, i

Rec.Log "Vorlane script engine: " & FormatDateTime(Now, vbLongDate)

' Report variables live in a property cache, as VorT.Variables does during a run.
Set cache = CreateObject("Vorlanelib.PropertyCache")
For i = 1 To 5
    total = total + i * 1.25
Next
cache.Add "Total", total, "N", "Grand total"
Rec.Log cache("total").Caption & ": " & FormatNumber(cache("TOTAL").Value, 2)

' Text work as field expressions do it.
Set re = New RegExp
re.Pattern = "(\w+)@(\w+)\.com"
re.Global = True
For Each m In re.Execute("ayse@example.com, mehmet@vorlane.com")
    Rec.Log UCase(m.SubMatches(0)) & " at " & m.SubMatches(1)
Next

Rec.Log "Halves go to even: Round(2.5) = " & Round(2.5) & ", CLng(3.5) = " & CLng(3.5)
Rec.Log FormatNumber(1234567.891, 2) & " / " & FormatDateTime(DateSerial(2026, 12, 14), vbShortDate)
