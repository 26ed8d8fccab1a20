namespace pelko_datapack_placeholder {}
