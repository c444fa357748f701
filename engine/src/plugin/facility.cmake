# The plugin channel's JNI backend uses the JVM of the JDK (17, Debian's openjdk-17), loaded
# from this library when a JVM is first started rather than linked.
if(NOT JAVA_HOME AND NOT DEFINED ENV{JAVA_HOME} AND EXISTS /usr/lib/jvm/java-17-openjdk-amd64)
  set(JAVA_HOME /usr/lib/jvm/java-17-openjdk-amd64)
endif()
find_package(JNI REQUIRED COMPONENTS JVM)
target_include_directories(tavrel_engine_plugin PUBLIC ${JNI_INCLUDE_DIRS})
target_link_libraries(tavrel_engine_plugin PUBLIC ${CMAKE_DL_LIBS})
target_compile_definitions(tavrel_engine_plugin PRIVATE TAVREL_JVM_LIBRARY="${JAVA_JVM_LIBRARY}")
