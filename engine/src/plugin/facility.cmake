# The plugin channel's JNI backend links the JVM of the JDK (17, Debian's openjdk-17).
if(NOT JAVA_HOME AND NOT DEFINED ENV{JAVA_HOME} AND EXISTS /usr/lib/jvm/java-17-openjdk-amd64)
  set(JAVA_HOME /usr/lib/jvm/java-17-openjdk-amd64)
endif()
find_package(JNI REQUIRED COMPONENTS JVM)
target_include_directories(tavrel_engine_plugin PUBLIC ${JNI_INCLUDE_DIRS})
target_link_libraries(tavrel_engine_plugin PUBLIC ${JAVA_JVM_LIBRARY})
