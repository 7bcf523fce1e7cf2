# The layers of the source tree, lowest first; the folders of one entry (split by |) stand
# side by side.
# A library may use its own layer and those below it, never one above: the configure step
# fails naming the target, the dependency and the layers. `ui` (and every `_ui` target, which
# lives in the folder of the layer it draws) stands beside core. tests/ and bench/ are not
# layers: they may use anything.
set(QV_LAYERS
  "platform"
  "common"
  "core|ui"
  "navigation"
  "display"
  "recording"
  "alarms|survey"
  "engine|targets|bathymetry|mainframe|pages|dialogs"
  "standins"
  "apps")

# The rank of the layer that a folder (relative to the source root) belongs to, -1 for a
# folder outside the layers.
function(qv_layer_rank relative out)
  string(REGEX REPLACE "/.*" "" top "${relative}")
  set(rank 0)
  foreach(entry IN LISTS QV_LAYERS)
    if(top MATCHES "^(${entry})$")
      set(${out} ${rank} PARENT_SCOPE)
      return()
    endif()
    math(EXPR rank "${rank} + 1")
  endforeach()
  set(${out} -1 PARENT_SCOPE)
endfunction()

# Every target whose layer is checked; qv_add_library and qv_add_program register theirs.
function(qv_register_layered_target name)
  set_property(GLOBAL APPEND PROPERTY QV_LAYERED_TARGETS ${name})
endfunction()

# Fails the configure step for every upward edge: a linked library of a higher layer, or a
# header of a higher layer's folder included by a file in the target's folder or in a
# sub-folder it takes sources from.
function(qv_check_layers root)
  get_property(targets GLOBAL PROPERTY QV_LAYERED_TARGETS)
  set(violations "")
  set(scannedFolders "")
  foreach(target IN LISTS targets)
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH relative "${root}" "${dir}")
    qv_layer_rank("${relative}" rank)
    if(rank LESS 0)
      continue()
    endif()
    get_target_property(links ${target} LINK_LIBRARIES)
    foreach(link IN LISTS links)
      if(NOT TARGET ${link} OR NOT link IN_LIST targets)
        continue()
      endif()
      get_target_property(linkDir ${link} SOURCE_DIR)
      file(RELATIVE_PATH linkRelative "${root}" "${linkDir}")
      qv_layer_rank("${linkRelative}" linkRank)
      if(linkRank GREATER rank)
        string(APPEND violations "\n  ${target} (${relative}) links ${link} (${linkRelative})")
      endif()
    endforeach()
    # The target's folder and every sub-folder it takes sources from (a family of files kept
    # in a folder of its own is built into its parent's target); two targets of one folder
    # share its files: each folder is scanned once.
    set(folders "${dir}")
    get_target_property(targetSources ${target} SOURCES)
    foreach(source IN LISTS targetSources)
      get_filename_component(sourcePath "${source}" ABSOLUTE BASE_DIR "${dir}")
      get_filename_component(sourceFolder "${sourcePath}" DIRECTORY)
      list(APPEND folders "${sourceFolder}")
    endforeach()
    set(sources "")
    foreach(folder IN LISTS folders)
      if(folder IN_LIST scannedFolders)
        continue()
      endif()
      list(APPEND scannedFolders "${folder}")
      file(GLOB folderSources "${folder}/*.h" "${folder}/*.cpp")
      list(APPEND sources ${folderSources})
    endforeach()
    foreach(source IN LISTS sources)
      file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[^\"]+\"")
      foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*" "\\1" header "${line}")
        qv_layer_rank("${header}" headerRank)
        if(headerRank GREATER rank)
          file(RELATIVE_PATH sourceRelative "${root}" "${source}")
          string(APPEND violations "\n  ${sourceRelative} includes ${header}")
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(violations)
    string(REPLACE ";" " < " order "${QV_LAYERS}")
    message(FATAL_ERROR "Upward dependencies between layers (${order}):${violations}")
  endif()
endfunction()
