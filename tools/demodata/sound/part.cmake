# Libraries and inputs of this area of the demo data set: the sound archive, the effects library
# with its particle textures, and the intro.
target_link_libraries(demodata PRIVATE soundpack fpsfx qvapack game_sound game_fx qoro)
