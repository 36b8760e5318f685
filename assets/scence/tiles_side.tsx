<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.10" tiledversion="1.10.2" name="tiles_side" tilewidth="40" tileheight="40" spacing="2" margin="1" tilecount="72" columns="8">
 <image source="tiles_side.png" width="336" height="378"/>
</tileset>
