# The fuzz targets: fuzz/fuzz_<name>.cpp, seeded from fuzz/corpus/<name>/.
set(NORV_FUZZ_TARGETS
    url discovery_record bridge_body window_state relay_answer token_record deep_link form_urlencoded
    page_message store_file)
