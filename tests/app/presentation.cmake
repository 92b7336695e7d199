# The logic the presentations share.
tandle_app_test(StagingTest ${CMAKE_CURRENT_LIST_DIR}/presentation/StagingTest.cpp)
tandle_app_test(KeyChordTest ${CMAKE_CURRENT_LIST_DIR}/presentation/KeyChordTest.cpp)
tandle_app_test(PagingPolicyTest ${CMAKE_CURRENT_LIST_DIR}/presentation/PagingPolicyTest.cpp)
