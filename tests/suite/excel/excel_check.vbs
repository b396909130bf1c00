' Fills a workbook as a report script would: the object is made by CreateObject, the template opened, cells
' written and read, every placeholder found and filled, and the workbook saved under another name.
Sub Main(source, target, format)
    Set xl = CreateObject("Excel.Application")
    xl.Visible = False
    xl.DisplayAlerts = False
    Set book = xl.Workbooks.Open(source)
    Set sheet = book.Worksheets(1)
    sheet.Cells(1, 1).Value = "Привет"
    sheet.Cells.Item(2, 1) = 42.5
    sheet.Range("C3").Value = "=SUM(A2:B2)"
    sheet.Cells(4, 2).Value = sheet.Cells(1, 2).Value & "!"
    sheet.Cells(5, 2) = sheet.Cells(1, 2) & "?"
    Set found = sheet.Cells.Find("&Name/&")
    Do While Not found Is Nothing
        found.Value = Replace(found.Value, "&Name/&", "Иванов")
        Set found = sheet.Cells.Find("&Name/&")
    Loop
    book.Worksheets("Данные").Cells(1, 1).Value = True
    book.SaveAs target, CLng(format)
    book.Close
    xl.Quit
End Sub
