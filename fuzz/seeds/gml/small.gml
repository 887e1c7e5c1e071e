graph [
  directed 1
  node [ id 0 label "zero" graphics [ x 1.0 y 2.0 w 10 h 10 fill "#ff0000" ] ]
  node [ id 1 label "one" weight 3 ]
  node [ id 2 ]
  edge [ source 0 target 1 label "e" value 2.5 ]
  edge [ source 1 target 2 ]
  edge [ source 2 target 2 ]
]
