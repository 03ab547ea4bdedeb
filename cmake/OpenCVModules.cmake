# Imported targets OpenCV::<module> for the few OpenCV modules the viewer uses.
# Debian ships OpenCV's CMake package only with the all-modules meta package,
# so this finds the per-module development packages directly.
function(vv_find_opencv_modules)
  find_path(OpenCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
  foreach(module IN LISTS ARGN)
    find_library(OpenCV_${module}_LIBRARY opencv_${module} REQUIRED)
    if(NOT TARGET OpenCV::${module})
      add_library(OpenCV::${module} SHARED IMPORTED GLOBAL)
      set_target_properties(OpenCV::${module} PROPERTIES
        IMPORTED_LOCATION "${OpenCV_${module}_LIBRARY}"
        INTERFACE_INCLUDE_DIRECTORIES "${OpenCV_INCLUDE_DIR}")
    endif()
  endforeach()
endfunction()
