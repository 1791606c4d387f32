# The layers of the tree, lowest first, and what each may use. One row a layer:
#
#   vor_layer(name FOLDERS folder... [USES layer...] [GUI])
#
# A layer may use the layers it names and, through them, whatever those may use;
# nothing above. Its folders' files may include headers only from those layers' folders
# (checked by the test "layers", cmake/CheckLayers.cmake), and its libraries may link
# only those layers' libraries (checked when configuring, cmake/LayerLinks.cmake).
# Only GUI layers may link Qt's widget or print module; everything else is the engine,
# which runs headless. docs/architecture.md explains the layers; its table holds one row
# a layer, as here (checked by the test "layer_table", cmake/CheckLayerTable.cmake).
#
# This file is read both by the build and by the include and table checks in script mode.

function(vor_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 A "GUI" "" "FOLDERS;USES")
  if(A_UNPARSED_ARGUMENTS OR NOT A_FOLDERS)
    message(FATAL_ERROR "vor_layer(${name}): needs FOLDERS, got: ${A_UNPARSED_ARGUMENTS}")
  endif()
  get_property(known GLOBAL PROPERTY VOR_LAYERS)
  foreach(used IN LISTS A_USES)
    if(NOT used IN_LIST known)
      message(FATAL_ERROR "vor_layer(${name}): uses ${used}, which is not a layer below it")
    endif()
  endforeach()
  # What the layer may use: itself, what it names, and what those may use.
  set(allowed ${name})
  foreach(used IN LISTS A_USES)
    get_property(below GLOBAL PROPERTY VOR_LAYER_${used}_ALLOWED)
    list(APPEND allowed ${below})
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  set_property(GLOBAL APPEND PROPERTY VOR_LAYERS ${name})
  set_property(GLOBAL PROPERTY VOR_LAYER_${name}_ALLOWED ${allowed})
  set_property(GLOBAL PROPERTY VOR_LAYER_${name}_FOLDERS ${A_FOLDERS})
  set_property(GLOBAL PROPERTY VOR_LAYER_${name}_USES ${A_USES})
  set_property(GLOBAL PROPERTY VOR_LAYER_${name}_GUI ${A_GUI})
  foreach(folder IN LISTS A_FOLDERS)
    set_property(GLOBAL PROPERTY VOR_FOLDER_LAYER_${folder} ${name})
  endforeach()
endfunction()

# The engine: no widgets, no print system.
vor_layer(vb          FOLDERS platform/vb)
vor_layer(xml         FOLDERS platform/xml          USES vb)
vor_layer(settings    FOLDERS platform/settings)
vor_layer(protect     FOLDERS platform/protect      USES vb)
vor_layer(automation  FOLDERS platform/automation   USES vb)
vor_layer(vbscript    FOLDERS platform/vbscript     USES automation)
vor_layer(ado         FOLDERS platform/ado          USES automation settings)
# Our own PDF writer: a paint device over Qt Gui, zlib and HarfBuzz's subsetter. It reads
# font files through vb's reader of regular files, which refuses FIFOs, devices and
# oversized files without blocking.
vor_layer(pdf         FOLDERS platform/pdf          USES vb)
vor_layer(gdi         FOLDERS platform/gdi          USES vb settings pdf)
vor_layer(richedit    FOLDERS platform/richedit     USES vb)
vor_layer(sourcesafe  FOLDERS platform/sourcesafe   USES vb)
vor_layer(common      FOLDERS common                USES xml)
vor_layer(propcache   FOLDERS propcache             USES common automation)
vor_layer(output      FOLDERS output                USES gdi automation)
# Typelens's type descriptions and the reader of description files.
vor_layer(typedesc    FOLDERS typelens/description  USES vb)
# The script editor's text services: colouring, indentation, the object model.
vor_layer(scripting   FOLDERS scripting             USES common)
# report/ and objects/ are one layer and one library: see report/CMakeLists.txt.
vor_layer(model       FOLDERS report objects
                      USES output propcache vbscript ado richedit protect)
# The designer's editing of an open report: tools, gestures, commands and the undo
# journal, headless.
vor_layer(editing     FOLDERS editing               USES model)
vor_layer(testsupport FOLDERS tests/support         USES model)
# The designer's source-control commands: the model and the version store, no widgets.
vor_layer(sourcecontrol FOLDERS designer/sourcecontrol USES model sourcesafe)
# The fuzz targets' shared setup and the targets themselves.
vor_layer(fuzz        FOLDERS fuzz                  USES model sourcesafe typedesc)
# The benchmarks: programs over the engine and the tests' report runner (bench/README.md).
vor_layer(bench       FOLDERS bench/ado bench/engine bench/vbscript USES testsupport)

# The windowed side.
vor_layer(print       FOLDERS platform/print        USES gdi GUI)
vor_layer(help        FOLDERS platform/help         GUI)
# Typelens, a deliverable of its own: created by class name, never linked by the
# program; its About box is a widget.
vor_layer(typelens    FOLDERS typelens              USES automation typedesc GUI)
vor_layer(widgets     FOLDERS widgets               USES model scripting help GUI)
# The benchmarks of widgets, run offscreen (bench/README.md).
vor_layer(benchwidgets FOLDERS bench/widgets        USES widgets GUI)
vor_layer(preview     FOLDERS preview               USES widgets GUI)
vor_layer(dialogs     FOLDERS dialogs               USES widgets sourcesafe GUI)
vor_layer(viewer      FOLDERS viewer                USES preview print dialogs GUI)
# The designer's D-Bus service: knows its windows only through an interface.
vor_layer(designerbus FOLDERS designer/automation)
vor_layer(designer    FOLDERS designer              USES preview dialogs print designerbus
                                                         sourcecontrol editing GUI)
