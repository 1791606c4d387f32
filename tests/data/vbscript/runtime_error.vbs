' A runtime error inside a procedure reports the procedure's line.
Sub Inner(x)
    Rec.Log "before"
    x = x / 0
End Sub

Inner 5
Rec.Log "not reached"
