# Libraries and inputs of this area of the demo data set: the archive packer, the resource-image
# and level-record writers, and the game's animation tables for the clip names.
target_link_libraries(demodata PRIVATE qvapack vdae lvc game_actors)
