# Libraries and inputs of this area of the demo data set: the level writer, the resource-image
# writer for the meshes and the archive packer; the Lua sources of the level's triggers.
target_link_libraries(demodata PRIVATE lvc vdae qvapack)
