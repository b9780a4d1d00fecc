<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>wfgen5</name>
    <message>
        <source>UDF-Gruppe selektieren</source>
        <translation>Select the UDF group</translation>
    </message>
    <message>
        <source>Selektion abgebrochen</source>
        <translation>Selection cancelled</translation>
    </message>
    <message>
        <source>Kein Element ausgewählt</source>
        <translation>No element selected</translation>
    </message>
    <message>
        <source>Keine UDF-Gruppe ausgewählt</source>
        <translation>No UDF group selected</translation>
    </message>
    <message>
        <source>Gruppe nicht an UDF gebunden oder UDF-Definitionsdatei weder im aktuellen Verzeichnis noch in den Suchpfaden gefunden. Operation abgebrochen!</source>
        <translation>The group is bound to no UDF, or the UDF definition file is found neither in the current folder nor in the search path. Operation cancelled!</translation>
    </message>
</context>
</TS>
