# The app leads into a cycle of three libraries; game_d stands apart.
set(DD_TARGETS "app;game_a;game_b;game_c;game_d")
set(DD_LINKS_app "game_d;game_a")
set(DD_LINKS_game_a "game_b")
set(DD_LINKS_game_b "game_d;game_c")
set(DD_LINKS_game_c "game_a")
