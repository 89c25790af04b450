# cmake-format's settings (tools/format): the layout the CMake files here are written in, and the
# keywords of the project's own functions.
with section("parse"):
    additional_commands = {
        "plumvane_test": {"pargs": 1, "kwargs": {"COMMAND": "*", "NEEDS": "*", "PROPERTIES": "*"}},
        "plumvane_xvfb_test": {"pargs": 1,
                               "kwargs": {"COMMAND": "*", "NEEDS": "*", "PROPERTIES": "*"}},
        "plumvane_sanitized_test": {"pargs": 1, "kwargs": {"SOURCES": "*", "LIBRARIES": "*"}},
        "plumvane_embed": {"pargs": 5},
        "plumvane_game_library": {"pargs": "1+"},
    }
with section("format"):
    line_width = 100
    tab_size = 2
    max_pargs_hwrap = 32
    max_subgroups_hwrap = 4
    dangle_parens = False
    # Keywords keep their case: some commands take a variable name where a keyword could stand.
    keyword_case = "unchanged"
    command_case = "unchanged"
    # One line a keyword's group: the name, COMMAND ..., NEEDS ..., PROPERTIES ...
    always_wrap = ["plumvane_test", "plumvane_xvfb_test", "plumvane_sanitized_test"]
with section("markup"):
    enable_markup = False
