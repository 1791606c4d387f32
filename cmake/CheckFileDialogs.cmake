# Every file dialog of the programs is the dialog kit's (widgets/FileDialogs.h): it alone
# keeps patterns out of the name box, refuses a name holding "*" or "?" where a file is
# written, and keeps the list of a dialog that opens from changing files. Lists each line
# of the layers' folders outside the kit that names Qt's QFileDialog, and fails when there
# is one. The test "file_dialogs" runs
#   cmake -DROOT=<source tree> -P cmake/CheckFileDialogs.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -P CheckFileDialogs.cmake")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

set(kit widgets/FileDialogs.h widgets/FileDialogs.cpp)
set(found)
get_property(layers GLOBAL PROPERTY VOR_LAYERS)
foreach(layer IN LISTS layers)
  get_property(folders GLOBAL PROPERTY VOR_LAYER_${layer}_FOLDERS)
  foreach(folder IN LISTS folders)
    file(GLOB files LIST_DIRECTORIES false ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
    foreach(path IN LISTS files)
      file(RELATIVE_PATH file ${ROOT} ${path})
      if(file IN_LIST kit)
        continue()
      endif()
      file(STRINGS ${path} lines REGEX "QFileDialog")
      foreach(line IN LISTS lines)
        if(NOT line MATCHES "^[ \t]*//")
          # A semicolon would split the list entry.
          string(REPLACE ";" "" line "${line}")
          string(REPLACE "\\" "" line "${line}")
          string(STRIP "${line}" line)
          list(APPEND found "${file}: ${line}")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

list(LENGTH found count)
if(count GREATER 0)
  list(JOIN found "\n  " text)
  message(FATAL_ERROR "Qt's file dialog used outside the dialog kit (use dialogkit::FileDialog):"
                      "\n  ${text}\n${count} uses outside the kit")
endif()
message(STATUS "every file dialog is the dialog kit's")
