# Alone: beside other tests on a loaded two-core machine, Qt sometimes never reports the gzip bomb of
# decompressionBombFailsAtOnce, and the time-out rows stretch.
velmora_add_test(tst_http_client SOURCES tst_http_client.cpp SERIAL)
velmora_add_test(tst_redact SOURCES tst_redact.cpp)
velmora_add_test(tst_failure_words SOURCES tst_failure_words.cpp)
velmora_add_test(tst_pref_store SOURCES tst_pref_store.cpp)
velmora_add_test(tst_credential_store SOURCES tst_credential_store.cpp)
velmora_add_test(tst_keychain_integration SOURCES tst_keychain_integration.cpp)
velmora_add_test(tst_platform_helpers SOURCES tst_platform_helpers.cpp)
velmora_add_test(tst_keep_awake SOURCES tst_keep_awake.cpp)
# Without a session bus the keychain test skips; ctest reports it as skipped rather than passed.
set_tests_properties(tst_keychain_integration PROPERTIES SKIP_REGULAR_EXPRESSION "SKIP   : ")
