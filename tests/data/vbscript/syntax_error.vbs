Rec.Log "ok"
If x Then
  Rec.Log 1
End Iff
