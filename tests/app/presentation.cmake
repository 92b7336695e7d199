# The logic the presentations share.
tandle_app_test(StagingTest ${CMAKE_CURRENT_LIST_DIR}/presentation/StagingTest.cpp)
tandle_app_test(KeyChordTest ${CMAKE_CURRENT_LIST_DIR}/presentation/KeyChordTest.cpp)
tandle_app_test(PagingPolicyTest ${CMAKE_CURRENT_LIST_DIR}/presentation/PagingPolicyTest.cpp)
tandle_app_test(MenuEntryTest ${CMAKE_CURRENT_LIST_DIR}/presentation/MenuEntryTest.cpp)
tandle_app_test(ItemActionsTest
    ${CMAKE_CURRENT_LIST_DIR}/presentation/ItemActionsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/presentation/RecordingServices.h)
tandle_app_test(MessageBoxDialogsTest ${CMAKE_CURRENT_LIST_DIR}/presentation/MessageBoxDialogsTest.cpp)
