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
