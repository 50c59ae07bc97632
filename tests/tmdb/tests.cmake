velmora_add_test(tst_tmdb_repo SOURCES tst_tmdb_repo.cpp)
