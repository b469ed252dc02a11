# Precompiled headers: most of a compile is parsing Qt's headers again. Each library and test
# program reuses one header compiled once; GCC falls back to a plain compile (with a warning)
# where a target's definitions do not match the precompiled one.
option(CLINIC_PCH "Compile with precompiled headers" ON)

# The libraries above the data layer reuse the data library's header. CMake's per-library export
# macro (<target>_EXPORTS) would make every library's definitions differ; nothing uses it.
function(clinic_reuse_lib_pch target)
  set_target_properties(${target} PROPERTIES DEFINE_SYMBOL "")
  if(CLINIC_PCH)
    target_precompile_headers(${target} REUSE_FROM clinic_data)
  endif()
endfunction()

# Unity batches: a library's sources are compiled eight to a translation unit, so the common
# headers and the inline code they bring are compiled once per batch instead of once per file.
# A file whose internal names (static or anonymous-namespace functions, constants, types) repeat
# those of another file of the same library, or that defines macros, is listed as SEPARATE:
# in one batch the two would clash or, worse, overload each other.
option(CLINIC_UNITY "Compile the libraries in unity batches" ON)
function(clinic_unity target)
  cmake_parse_arguments(U "" "" "SEPARATE" ${ARGN})
  if(CLINIC_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    list(TRANSFORM U_SEPARATE PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
    set_source_files_properties(${U_SEPARATE} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()
