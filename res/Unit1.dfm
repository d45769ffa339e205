object Form1: TForm1
  Left = 0
  Top = 0
  Caption = 'Цветолов'
  ClientHeight = 427
  ClientWidth = 505
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  BorderStyle = bsSizeable
  BorderIcons = [biSystemMenu, biMinimize, biMaximize]
  Position = poDefaultPosOnly
  PixelsPerInch = 96
  TextHeight = 13
  object Label1: TLabel
    Left = 72
    Top = 8
    Width = 226
    Height = 23
    Alignment = taCenter
    AutoSize = False
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clWindowText
    Font.Height = -16
    Font.Name = 'Arial Black'
    Font.Style = []
    ParentFont = False
    AnnounceChanges = True
  end
  object Memo1: TMemo
    Left = 363
    Top = 110
    Width = 134
    Height = 151
    Lines.Strings = (
      'Левая рука - красное'
      'Левая рука - синее'
      'Левая рука - зеленое'
      'Левая рука - желтое'
      'Правая рука - красное'
      'Правая рука - синее'
      'Правая рука - зеленое'
      'Правая рука - желтое'
      'Левая нога - красное'
      'Левая нога - синее'
      'Левая нога - зеленое'
      'Левая нога - желтое'
      'Правая нога - красное'
      'Правая нога - синее'
      'Правая нога - зеленое'
      'Правая нога - желтое')
    TabOrder = 0
    Visible = False
  end
  object Button1: TButton
    Left = 379
    Top = 59
    Width = 75
    Height = 40
    Caption = 'Старт'
    TabOrder = 1
    OnClick = Button1Click
  end
  object Panel1: TPanel
    Left = 16
    Top = 37
    Width = 345
    Height = 356
    BevelOuter = bvRaised
    BevelInner = bvNone
    BevelWidth = 1
    Color = clBtnFace
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clWindowText
    Font.Height = -15
    Font.Name = 'Arial Black'
    Font.Style = []
    ParentFont = False
    TabOrder = 2
    TabStop = False
    object Label2: TLabel
      Left = 32
      Top = 40
      Width = 94
      Height = 22
      Caption = 'Левая рука'
    end
    object Label3: TLabel
      Left = 208
      Top = 40
      Width = 105
      Height = 22
      Caption = 'Правая рука'
    end
    object Label4: TLabel
      Left = 32
      Top = 311
      Width = 94
      Height = 22
      Caption = 'Левая нога'
    end
    object Label5: TLabel
      Left = 208
      Top = 311
      Width = 105
      Height = 22
      Caption = 'Правая нога'
    end
    object Shape4: TShape
      Left = 32
      Top = 73
      Width = 82
      Height = 81
      Shape = stCircle
    end
    object Shape1: TShape
      Left = 231
      Top = 68
      Width = 82
      Height = 81
      Shape = stCircle
    end
    object Shape2: TShape
      Left = 32
      Top = 216
      Width = 82
      Height = 81
      Shape = stCircle
    end
    object Shape3: TShape
      Left = 231
      Top = 216
      Width = 82
      Height = 81
      Shape = stCircle
    end
  end
  object Button2: TButton
    Left = 379
    Top = 348
    Width = 75
    Height = 25
    Caption = 'Выход'
    TabOrder = 3
    OnClick = Button2Click
  end
  object Button3: TButton
    Left = 379
    Top = 304
    Width = 75
    Height = 25
    Caption = 'С начала'
    TabOrder = 4
    OnClick = Button3Click
  end
end
