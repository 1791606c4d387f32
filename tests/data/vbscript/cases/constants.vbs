' Built-in constants with the language's types, and the engine's own name and version.
'--- Integer constants
Rec.Log TypeName(vbSunday), TypeName(vbString), TypeName(vbTrue), TypeName(vbOK)    ' expect: Integer Integer Integer Integer
Rec.Log TypeName(vbCritical), TypeName(vbArray), vbArray, TypeName(vbUseDefault)    ' expect: Integer Integer 8192 Integer
Rec.Log TypeName(vbFirstFourDays), TypeName(vbLongTime), TypeName(vbSystemModal), TypeName(vbNo)    ' expect: Integer Integer Integer Integer
Rec.Log vbDatabaseCompare, TypeName(vbDatabaseCompare)    ' expect: 2 Integer
'--- Long constants
Rec.Log TypeName(vbObjectError), TypeName(vbRed), TypeName(vbWhite)    ' expect: Long Long Long
Rec.Log vbMsgBoxHelpButton, vbMsgBoxSetForeground, vbMsgBoxRight, vbMsgBoxRtlReading    ' expect: 16384 65536 524288 1048576
Rec.Log TypeName(vbMsgBoxHelpButton), TypeName(vbMsgBoxRtlReading)    ' expect: Long Long
'--- text constants
Rec.Log Len(vbCrLf), Asc(vbTab), Len(vbNullString), TypeName(vbNullChar)    ' expect: 2 9 0 String
'--- the engine's name and version
Rec.Log ScriptEngine, TypeName(ScriptEngineMajorVersion), TypeName(ScriptEngineMinorVersion)    ' expect: VBScript Long Long
Rec.Log TypeName(ScriptEngineBuildVersion()), ScriptEngineMajorVersion >= 5    ' expect: Long True
