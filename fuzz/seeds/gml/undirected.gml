Creator "hand"
graph
[ directed 0
  node [ id 7 name "a b" ]
  node [ id 9 ]
  edge [ source 9 target 7 ]
  edge [ source 9 target 7 ]
]
