if(JORVABEL_SANITIZE AND JORVABEL_TSAN)
  message(FATAL_ERROR "JORVABEL_SANITIZE and JORVABEL_TSAN cannot be combined")
endif()
if(JORVABEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
# ThreadSanitizer: the locks, the runtime and the main loop run on several
# threads, and their unit tests exercise that.
if(JORVABEL_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
