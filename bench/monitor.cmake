# CPU of the clipboard monitor under copies by another client and at idle, beside another
# clipboard manager when one is installed. Needs the app and the tests' clipboard owner, so it
# is defined here with its own links; it runs for minutes and is never part of ctest.
if(TARGET TandleApp AND TARGET ClipboardOwner)
    add_executable(MonitorCpuBench ${CMAKE_CURRENT_LIST_DIR}/monitor/MonitorCpuBench.cpp)
    target_link_libraries(MonitorCpuBench PRIVATE TandleApp TandleTestSupport benchmark::benchmark)
    target_compile_definitions(MonitorCpuBench PRIVATE
        TANDLE_CLIPBOARD_OWNER="$<TARGET_FILE:ClipboardOwner>")
    add_dependencies(MonitorCpuBench ClipboardOwner)
endif()
