# game_high links game_low, and a source of game_low includes a header of game_high.
set(DD_TARGETS "game_high;game_low")
set(DD_LINKS_game_high "game_low")
set(DD_SOURCES_game_high "high/High.cpp")
set(DD_SOURCES_game_low "low/Low.cpp")
