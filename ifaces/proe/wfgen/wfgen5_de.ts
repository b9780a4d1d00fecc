<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="de">
<context>
    <name>wfgen5</name>
    <message>
        <source>Komponente konnte nicht ersetzt werden</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UDF-Gruppe selektieren</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Selektion abgebrochen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kein Element ausgewählt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keine UDF-Gruppe ausgewählt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gruppe nicht an UDF gebunden oder UDF-Definitionsdatei weder im aktuellen Verzeichnis noch in den Suchpfaden gefunden. Operation abgebrochen!</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
