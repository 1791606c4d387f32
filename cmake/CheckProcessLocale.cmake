# The locale check: no code of the program turns numbers or dates into text, or text
# into them, by the process's locale. Qt sets the C library's locale (LC_NUMERIC,
# LC_TIME, LC_MONETARY) and its own default QLocale from the environment at start, so
# anything that reads them writes "1,5" for 1.5 on a Turkish or German desktop and
# misreads "1.5". The conventions a number or date shown to the user follows come from
# the VB runtime's locale (vb::locale()); files, SQL and script text use the C
# conventions, through Qt's number conversions (QString::number, toDouble, arg) or the
# one place that calls the C library's (platform/vb/CNumbers.cpp).
#
# Lists every line of the layers' folders (cmake/Layers.cmake, with their subfolders)
# that calls a conversion that reads the process's locale, and fails when there is one.
# A line that must read the user's locale for something that is no number's or date's
# text (the paper size, a font's character set) says why in a comment holding
# "process-locale:". The test "process_locale" runs
#   cmake -DROOT=<source tree> -P cmake/CheckProcessLocale.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -P CheckProcessLocale.cmake")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

# The one place the C library converts numbers, pinned to the C locale.
set(one_place platform/vb/CNumbers.cpp)

# Each rule: a name, what it is, and the pattern of a line that breaks it. A pattern
# starts with a character that cannot stand in a name, so that QString::asprintf (Qt's,
# C locale) or vb::locale() are not taken for printf or a widget's locale().
set(b "(^|[^A-Za-z0-9_])")
set(e "([^A-Za-z0-9_]|$)")
set(rules
  "printf" "the printf family writes and reads numbers by LC_NUMERIC"
  "${b}(std::)?(v?s?n?printf|v?fprintf|v?sscanf|v?fscanf|v?scanf)[ \t]*\\("
  "printf" "the wide printf family writes and reads numbers by LC_NUMERIC"
  "${b}(std::)?v?(s|f)?w(printf|scanf)[ \t]*\\("
  "printf" "the C library's asprintf writes numbers by LC_NUMERIC (QString::asprintf does not)"
  "(^|[^A-Za-z0-9_:])(::)?v?asprintf[ \t]*\\("
  "printf" "Qt's qsnprintf and qvsnprintf call the C library's, by LC_NUMERIC"
  "${b}qv?snprintf[ \t]*\\("
  "strtod" "strtod, wcstod, atof and std::stod read numbers by LC_NUMERIC"
  "${b}(std::)?((str|wcs)to(d|f|ld)|atof|sto(d|f|ld))[ \t]*\\("
  "to_string" "std::to_string writes a floating number by LC_NUMERIC"
  "${b}std::to_w?string[ \t]*\\("
  "streams" "the iostreams convert by the global C++ locale"
  "${b}std::w?(o|i)?(stringstream|fstream)${e}"
  "streams" "the iostreams convert by the global C++ locale"
  "${b}std::(cout|cerr|clog|cin|locale|put_time|get_time|put_money|get_money)${e}"
  "streams" "the iostreams convert by the global C++ locale"
  "#[ \t]*include[ \t]*<(iostream|sstream|fstream|iomanip|locale)>"
  "streams" "the iostreams convert by the global C++ locale"
  "${b}imbue[ \t]*\\("
  "strftime" "strftime, strptime and strfmon write by LC_TIME and LC_MONETARY"
  "${b}(strftime|wcsftime|strptime|strfmon)(_l)?[ \t]*\\("
  "C locale" "the C library's locale is the process's"
  "${b}(setlocale|localeconv|nl_langinfo|newlocale|uselocale|duplocale)[ \t]*\\("
  "QLocale()" "QLocale() and QLocale::system() are the process's locale"
  "${b}QLocale[ \t]*\\([ \t]*\\)"
  "QLocale()" "QLocale() and QLocale::system() are the process's locale"
  "${b}QLocale::(system|setDefault)[ \t]*\\("
  "QLocale()" "a QLocale made without arguments is the process's locale"
  "${b}QLocale[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]*(<semicolon>|{[ \t]*}|\\([ \t]*\\))"
  "QLocale()" "a QLocale made without arguments is the process's locale"
  "${b}QLocale[ \t]*{[ \t]*}"
  "QLocale()" "a widget's locale() is the process's locale unless set"
  "(->|\\.)locale[ \t]*\\([ \t]*\\)"
  "QLocale()" "%L in QString::arg writes by the process's locale"
  "%L[0-9]"
  "std::format" "L in a std::format field writes by the global C++ locale"
  "{[0-9]*:[^{}\"]*L[^{}\"]*}"
  "widget" "a spin box, date box or validator shows and reads by QLocale() unless given a locale"
  "${b}new[ \t]+(QDateTimeEdit|QDateEdit|QTimeEdit|QCalendarWidget|QDoubleSpinBox|QSpinBox|QDoubleValidator|QIntValidator)${e}"
  "widget" "a spin box, date box or validator shows and reads by QLocale() unless given a locale"
  "${b}(QDateTimeEdit|QDateEdit|QTimeEdit|QCalendarWidget|QDoubleSpinBox|QSpinBox|QDoubleValidator|QIntValidator)[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]*(<semicolon>|[({])")

set(violations)
set(files_read 0)
set(files)
get_property(layers GLOBAL PROPERTY VOR_LAYERS)
foreach(layer IN LISTS layers)
  get_property(folders GLOBAL PROPERTY VOR_LAYER_${layer}_FOLDERS)
  foreach(folder IN LISTS folders)
    file(GLOB_RECURSE found LIST_DIRECTORIES false ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
    list(APPEND files ${found})
  endforeach()
endforeach()
list(REMOVE_DUPLICATES files)
list(SORT files)
# The patterns, and one that finds a file holding any of them.
set(names)
set(whys)
set(patterns)
list(LENGTH rules count)
set(i 0)
while(i LESS count)
  math(EXPR j "${i} + 1")
  math(EXPR k "${i} + 2")
  list(GET rules ${i} name)
  list(GET rules ${j} why)
  list(GET rules ${k} pattern)
  list(APPEND names "${name}")
  list(APPEND whys "${why}")
  list(APPEND patterns "${pattern}")
  math(EXPR i "${i} + 3")
endwhile()
list(LENGTH patterns rule_count)
math(EXPR last_rule "${rule_count} - 1")

foreach(path IN LISTS files)
  file(RELATIVE_PATH file ${ROOT} ${path})
  if(file STREQUAL one_place)
    continue()
  endif()
  math(EXPR files_read "${files_read} + 1")
  file(READ ${path} content)
  # A ";" would part a list: the patterns name it "<semicolon>".
  string(REPLACE ";" "<semicolon>" content "${content}")
  # Most files hold none: only those that do are read line by line.
  set(suspect OFF)
  foreach(pattern IN LISTS patterns)
    if(content MATCHES "${pattern}")
      set(suspect ON)
      break()
    endif()
  endforeach()
  if(NOT suspect)
    continue()
  endif()
  # Lines as a list: what a list would take apart or hold together stands for itself.
  string(REPLACE "\\" "<backslash>" content "${content}")
  string(REPLACE "[" "<open>" content "${content}")
  string(REPLACE "]" "<close>" content "${content}")
  string(REPLACE "\n" ";" lines "${content}")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    string(REPLACE "<open>" "[" text "${line}")
    string(REPLACE "<close>" "]" text "${text}")
    string(REPLACE "<backslash>" "\\" text "${text}")
    if(text MATCHES "process-locale:")
      continue()
    endif()
    foreach(r RANGE ${last_rule})
      list(GET patterns ${r} pattern)
      if(text MATCHES "${pattern}")
        list(GET names ${r} name)
        list(GET whys ${r} why)
        string(STRIP "${text}" shown)
        list(APPEND violations "${file}:${number}: ${name}: ${why}: ${shown}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  foreach(v IN LISTS violations)
    string(REPLACE "<semicolon>" ";" v "${v}")
    message("${v}")
  endforeach()
  list(LENGTH violations n)
  message(FATAL_ERROR "${n} lines convert by the process's locale: use vb::locale()'s "
                      "conventions, Qt's C-locale conversions or ${one_place}")
endif()
message("process locale: ${files_read} files read, no conversion by the process's locale")
