<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.10" tiledversion="1.10.2" name="tiles_turned" tilewidth="40" tileheight="40" spacing="2" margin="1" tilecount="48" columns="8">
 <image source="tiles_turned.png" width="336" height="252"/>
</tileset>
