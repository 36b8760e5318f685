<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.10" tiledversion="1.10.2" name="tiles_side" tilewidth="40" tileheight="40" tilecount="72" columns="8">
 <image source="tiles_side.png" width="320" height="360"/>
</tileset>
