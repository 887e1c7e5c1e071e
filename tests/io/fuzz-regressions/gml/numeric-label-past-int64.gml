graph [
 node [ id 0 label 1e308 ]
 node [ id 1 label 1.5 ]
 node [ id 2 label -1e308 ]
 edge [ source 0 target 1 ]
]
