# Libraries and inputs of this area of the demo data set: string packs, effects, and the menu, HUD
# and loading movies made by the movie builders.
target_link_libraries(demodata PRIVATE strpack qvapack vdae swfwriter movies)
